/*
 * Keeps formatted messages in a list and turns them into labels later. Logging calls only change
 * the list, texts and flags under the mutex; update then makes the missing or outdated labels and
 * removes expired messages together with their labels. The Locked helpers expect the caller to
 * hold the mutex already. A message belongs to the log, so a pointer from log is valid only until
 * an update, clear or the log's destruction removes it.
 */
#include "core/ScreenLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "2d/Label.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "core/AppState.h"
#include "platform/FileUtils.h"

namespace {

// Matches whole values, not bits: a combined level such as 12 falls to the default red.
cocos2d::Color3B colorOfLevel(int32_t level) {
    switch (level) {
        case 4:
            return cocos2d::Color3B(255, 127, 32);
        case 8:
            return cocos2d::Color3B(32, 255, 32);
        case 16:
        case 32:
            return cocos2d::Color3B(255, 255, 255);
        default:
            return cocos2d::Color3B(255, 32, 32);
    }
}

}  // namespace

// ---- screenLogMessage ---------------------------------------------------------

screenLogMessage::screenLogMessage(ScreenLog* owner, int32_t level, std::string text, int64_t timeMs)
    : owner_(owner), level_(level), text_(std::move(text)), timeMs_(timeMs) {}

screenLogMessage::~screenLogMessage() = default;

// The time stamp stays as it was, so unlike updateMessage this does not prolong the message's
// life.
void screenLogMessage::setText(const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(owner_->mutex_);
    text_ = text;
    dirty_ = true;
}

// ---- ScreenLog ----------------------------------------------------------------

ScreenLog::ScreenLog() {
    // Registered directly with the scheduler, unpaused: the log is never put on the
    // stage, and a node off the stage would otherwise not be updated.
    _scheduler->scheduleUpdate(this, kUpdatePriority, false);
}

ScreenLog::~ScreenLog() {
    // Unscheduled before anything is torn down, so the scheduler keeps no pointer to a dying log.
    _scheduler->unscheduleUpdate(this);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The labels are children: the node's own destructor lets them go.
    messages_.clear();
}

// The mask starts at 0, so log keeps nothing until a mask is set.
void ScreenLog::setLevelMask(int32_t mask) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    levelMask_ = mask;
}

void ScreenLog::setTimeout(float seconds) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // 2.5 seconds become 2500 ms. The next update applies the new limit to messages already held,
    // too.
    timeoutMs_ = seconds * 1000.0f;
}

void ScreenLog::setFontName(const std::string& fontName) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    fontName_ = fontName;
}

int32_t ScreenLog::levelMask() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return levelMask_;
}

float ScreenLog::timeoutMs() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return timeoutMs_;
}

int64_t ScreenLog::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string ScreenLog::formatLocked(const char* format, va_list arguments) {
    // The result is the length of the whole text even when it was cut: 9000 characters are
    // reported as 9000, and the minimum below keeps 8190. A negative result is a formatting error
    // and gives an empty text.
    int written = std::vsnprintf(formatBuffer_.data(), formatBuffer_.size(), format, arguments);
    if (written < 0) {
        return std::string();
    }
    // vsnprintf cut a longer text at the buffer's last byte, which holds the NUL.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(written), formatBuffer_.size() - 1);
    return std::string(formatBuffer_.data(), length);
}

screenLogMessage* ScreenLog::log(int32_t level, const char* format, ...) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // One shared bit is enough: level 12 passes a mask of 8, while level 0 passes no mask.
    if (format == nullptr || (level & levelMask_) == 0) {
        return nullptr;
    }
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatLocked(format, arguments);
    va_end(arguments);
    // The constructor is private to the log and its friends, so std::make_unique could not call
    // it.
    messages_.push_back(
        std::unique_ptr<screenLogMessage>(new screenLogMessage(this, level, std::move(text), nowMs())));
    return messages_.back().get();
}

void ScreenLog::updateMessage(screenLogMessage* message, const char* format, ...) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (message == nullptr || format == nullptr) {
        return;
    }
    bool held = false;
    // The pointer is only compared until it is found in the list, so one whose message has been
    // removed is not dereferenced.
    for (const auto& kept : messages_) {
        if (kept.get() == message) {
            held = true;
            break;
        }
    }
    if (!held) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    message->text_ = formatLocked(format, arguments);
    va_end(arguments);
    message->dirty_ = true;
    message->timeMs_ = nowMs();
}

void ScreenLog::clear() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Removing from the back spares the erase from moving the remaining entries.
    while (!messages_.empty()) {
        removeMessageLocked(messages_.size() - 1);
    }
}

void ScreenLog::attachTo(cocos2d::Node* node) {
    if (node == nullptr) {
        return;
    }
    retain();  // the old parent may hold the only reference
    // A clean-up here would also unschedule the update registered in the constructor, and the log
    // would stop.
    removeFromParentAndCleanup(false);
    node->addChild(this, kAttachedZOrder);
    // addChild has taken its own reference by now, so the temporary one can go.
    release();
}

float ScreenLog::lineHeight() const {
    // About fifty lines fit the visible height: 1000 gives a line of 19.
    return cocos2d::Director::getInstance()->getVisibleSize().height / 50.0f - 1.0f;
}

void ScreenLog::makeLabelLocked(screenLogMessage& message) {
    const float height = lineHeight();
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    // The desktop has no system fonts by name: a font name that is not a file
    // falls back to the interface's regular face.
    const bool isFontFile =
        !fontName_.empty() && !cocos2d::FileUtils::getInstance()->fullPathForFilename(fontName_).empty();
    cocos2d::Label* label = cocos2d::Label::createWithTTF(
        message.text_, isFontFile ? fontName_ : AppState::kRegularFontPath, height, cocos2d::Size::ZERO,
        cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
    message.label_ = label;
    if (label == nullptr) {
        return;
    }
    label->setAnchorPoint(cocos2d::Vec2(0.0f, 0.0f));
    label->setColor(colorOfLevel(message.level_));
    // Each label starts at the bottom of the stack, at y 200 for a visible height of 1000; update
    // moves it from there.
    label->setPosition(cocos2d::Vec2(2.0f, 0.2f * visible.height));
    addChild(label);
}

void ScreenLog::removeMessageLocked(std::size_t index) {
    screenLogMessage& message = *messages_[index];
    if (message.label_ != nullptr) {
        removeChild(message.label_, true);
        message.label_ = nullptr;
    }
    messages_.erase(messages_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ScreenLog::update(float /*dt*/) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const float height = lineHeight();
    // Going from oldest to newest lets each new label push the earlier ones up a line. With a line
    // of 19 and a base of 200, two new messages end at 219 and 200.
    for (std::size_t i = 0; i < messages_.size(); ++i) {
        screenLogMessage& message = *messages_[i];
        if (message.label_ == nullptr) {
            makeLabelLocked(message);
            message.dirty_ = false;
            for (std::size_t older = 0; older < i; ++older) {
                if (cocos2d::Label* label = messages_[older]->label_) {
                    label->setPositionY(label->getPositionY() + height);
                }
            }
        } else if (message.dirty_) {
            // makeLabelLocked puts a label at the base position, so the old place is saved and
            // restored to keep the changed message where it was in the stack.
            const cocos2d::Vec2 position = message.label_->getPosition();
            removeChild(message.label_, true);
            message.label_ = nullptr;
            makeLabelLocked(message);
            if (message.label_ != nullptr) {
                message.label_->setPosition(position);
            }
            message.dirty_ = false;
        }
    }

    const int64_t now = nowMs();
    std::size_t passed = 0;
    // Walks from newest to oldest; the index is tested before it is decremented, so the unsigned
    // value does not wrap inside the loop. An erase at i shifts only newer entries, which were
    // already visited.
    for (std::size_t i = messages_.size(); i-- > 0; ++passed) {
        const screenLogMessage& message = *messages_[i];
        // passed counts the newer messages, so of 103 the two oldest, with 101 and 102 before
        // them, go. An age equal to the timeout still stays.
        if (passed >= kMaxMessages || static_cast<float>(now - message.timeMs_) > timeoutMs_) {
            removeMessageLocked(i);
        }
    }
}

std::size_t ScreenLog::messageCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return messages_.size();
}

std::vector<std::string> ScreenLog::messageTexts() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::string> texts;
    texts.reserve(messages_.size());
    for (const auto& message : messages_) {
        // Texts are copied under the lock, so the caller can read them while other threads go on
        // logging.
        texts.push_back(message->text_);
    }
    return texts;
}
