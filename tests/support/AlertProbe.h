// Reading the alerts a test raised: which wait for the user on a scene, what they show, and
// their buttons by the index the delegate hears. Pressing a button stays with each fixture,
// which knows its own harness and how long its fades take. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Node.h"
#include "scene/AlertViewLayer.h"
#include "ui/Button.h"
#include "ui/ProtectedNode.h"

namespace tavik_test {

// The alerts on `parent` that wait for the user (shown, not yet dismissed), bottom first.
inline std::vector<AlertViewLayer*> waitingAlerts(cocos2d::Node* parent) {
    std::vector<AlertViewLayer*> alerts;
    for (cocos2d::Node* child : parent->getChildren()) {
        if (auto* alert = dynamic_cast<AlertViewLayer*>(child); alert != nullptr && !alert->isDismissed()) {
            alerts.push_back(alert);
        }
    }
    return alerts;
}

// The newest waiting alert, or null.
inline AlertViewLayer* topAlert(cocos2d::Node* parent) {
    const std::vector<AlertViewLayer*> alerts = waitingAlerts(parent);
    return alerts.empty() ? nullptr : alerts.back();
}

// The oldest waiting alert, or null.
inline AlertViewLayer* bottomAlert(cocos2d::Node* parent) {
    const std::vector<AlertViewLayer*> alerts = waitingAlerts(parent);
    return alerts.empty() ? nullptr : alerts.front();
}

// The content of a shown alert: its title, message and buttons.
inline cocos2d::Node* alertContent(AlertViewLayer* alert) {
    return alert != nullptr ? alert->getChildByTag(AlertViewLayer::kContainerTag) : nullptr;
}

// The alert's button that the delegate hears as `index` (-1 cancel), or null.
inline cocos2d::ui::Button* alertButton(AlertViewLayer* alert, int index) {
    cocos2d::Node* content = alertContent(alert);
    if (content == nullptr) {
        return nullptr;
    }
    for (cocos2d::Node* part : content->getChildren()) {
        if (auto* button = dynamic_cast<cocos2d::ui::Button*>(part);
            button != nullptr && button->getTag() == index) {
            return button;
        }
    }
    return nullptr;
}

// The alert's title, or "" for an alert without one: the one label placed straight in its
// content (the message sits in a scroll view of its own).
inline std::string alertTitle(AlertViewLayer* alert) {
    cocos2d::Node* content = alertContent(alert);
    if (content == nullptr) {
        return std::string();
    }
    for (cocos2d::Node* part : content->getChildren()) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(part)) {
            return label->getString();
        }
    }
    return std::string();
}

// Which nodes a walk for labels enters: the ordinary children (the title and the message;
// a button's title is a protected child), or the protected children as well (the buttons'
// titles too).
enum class LabelWalk { Children, WithProtected };

// The texts of the labels at and below `node`, parents before children, in child order.
inline void collectLabelTexts(cocos2d::Node* node, LabelWalk walk, std::vector<std::string>& texts) {
    if (node == nullptr) {
        return;
    }
    if (auto* label = dynamic_cast<cocos2d::Label*>(node)) {
        texts.push_back(label->getString());
    }
    for (cocos2d::Node* child : node->getChildren()) {
        collectLabelTexts(child, walk, texts);
    }
    if (walk == LabelWalk::WithProtected) {
        if (auto* protectedNode = dynamic_cast<cocos2d::ui::ProtectedNode*>(node)) {
            for (cocos2d::Node* child : protectedNode->getProtectedChildren()) {
                collectLabelTexts(child, walk, texts);
            }
        }
    }
}
inline std::vector<std::string> labelTexts(cocos2d::Node* node, LabelWalk walk = LabelWalk::Children) {
    std::vector<std::string> texts;
    collectLabelTexts(node, walk, texts);
    return texts;
}

// Texts as one string: each followed by a line break, or joined by `separator`.
inline std::string asLines(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        out += text + "\n";
    }
    return out;
}
inline std::string joined(const std::vector<std::string>& texts, const std::string& separator) {
    std::string out;
    for (const std::string& text : texts) {
        out += (out.empty() ? "" : separator) + text;
    }
    return out;
}

// Every waiting alert on `parent`, bottom first, as the texts of its labels.
inline std::vector<std::vector<std::string>> waitingAlertTexts(cocos2d::Node* parent,
                                                               LabelWalk walk = LabelWalk::Children) {
    std::vector<std::vector<std::string>> out;
    for (AlertViewLayer* alert : waitingAlerts(parent)) {
        out.push_back(labelTexts(alert, walk));
    }
    return out;
}

}  // namespace tavik_test
