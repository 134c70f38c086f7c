/*
 * Wraps the creation of each Wi-Fi view in a plain function returning a base Node or Layer
 * pointer, and registers those functions with the scene's classes.
 */
#include "wifi/WifiViewRegistration.h"

#include "scene/SiteEvaluationView.h"
#include "scene/WifiViewFactory.h"
#include "wifi/SSIDLayer.h"
#include "wifi/SSIDTableLayer.h"
#include "wifi/SSIDUtilizationTableLayer.h"
#include "wifi/SiteEvaluationPreview.h"

namespace {

cocos2d::Node* createAccessPointOverlay(int32_t band) {
    SSIDLayer* layer = SSIDLayer::create();
    if (layer != nullptr) {
        // Band 0 shows 2.4 GHz and band 1 shows 5 GHz; another value passes false to both.
        layer->setShow2p4GHz(band == 0);
        layer->setShow5GHz(band == 1);
    }
    return layer;
}

// The band is unused, but the parameter keeps the signature the same as the overlay creator's.
cocos2d::Node* createAccessPointTable(int32_t /*band*/) {
    return SSIDTableLayer::create();
}

cocos2d::Node* createUtilizationTable(int32_t /*band*/) {
    return SSIDUtilizationTableLayer::create();
}

cocos2d::Layer* createSiteEvaluationPreview() {
    return SiteEvaluationPreview::create();
}

}  // namespace

void registerWifiViews() {
    // One line per view.
    WifiViewFactory::registerCreator(WifiViewFactory::Kind::AccessPointOverlay, &createAccessPointOverlay);
    WifiViewFactory::registerCreator(WifiViewFactory::Kind::AccessPointTable, &createAccessPointTable);
    WifiViewFactory::registerCreator(WifiViewFactory::Kind::UtilizationTable, &createUtilizationTable);
    // This creator takes no band, so it is registered outside the factory's kinds.
    SiteEvaluationView::registerCreator(&createSiteEvaluationPreview);
}
