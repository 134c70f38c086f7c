/*
 * Keeps one creator in a function-local static, null until registerCreator sets it and replaced by
 * each later call; of finds the view behind a Layer.
 */
#include "scene/SiteEvaluationView.h"

#include "2d/Layer.h"

namespace {

SiteEvaluationView::Creator& registered() {
    static SiteEvaluationView::Creator creator = nullptr;
    return creator;
}

}  // namespace

void SiteEvaluationView::registerCreator(Creator creator) {
    registered() = creator;
}

SiteEvaluationView::Creator SiteEvaluationView::creator() {
    return registered();
}

SiteEvaluationView* SiteEvaluationView::of(cocos2d::Layer* layer) {
    return dynamic_cast<SiteEvaluationView*>(layer);
}
