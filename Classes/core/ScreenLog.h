#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "2d/Layer.h"

namespace cocos2d {
class Label;
}

class ScreenLog;

// One message of the on-screen log. Created only by ScreenLog::log and deleted
// only by its log.
class screenLogMessage {
  public:
    virtual ~screenLogMessage();

    // Replaces the text (under the owner's lock); the next update makes the label again.
    void setText(const std::string& text);

    int32_t level() const { return level_; }

  private:
    friend class ScreenLog;
    screenLogMessage(ScreenLog* owner, int32_t level, std::string text, int64_t timeMs);

    ScreenLog* owner_;
    int32_t level_;
    std::string text_;
    int64_t timeMs_;                   // wall clock at creation or at the last text change
    cocos2d::Label* label_ = nullptr;  // a child of the log, made on the main thread
    bool dirty_ = true;                // the label must be made again from text_
};

// A diagnostic log: short texts kept for a limited time, each drawn as a label
// coloured by its level, the newest at a fifth of the visible height and the older
// ones stacked above it. Any thread may log; labels are made, moved and retired by
// the per-frame update on the main thread, which runs whether or not the log is in
// a scene (start-up keeps it off the stage, so its labels expire undrawn).
//
// Levels are bit values: 4 orange, 8 green, 16 and 32 white, any other red.
//
// Locking: one recursive mutex, held for the whole of log and update, guards the
// message list, the texts and the shared format buffer. It blocks instead of
// spinning: a label update may take it again from inside the update.
class ScreenLog : public cocos2d::Layer {
  public:
    static constexpr std::size_t kFormatBufferSize = 8191;  // texts are cut to one byte less
    static constexpr std::size_t kMaxMessages = 101;        // the newest kept by an update
    static constexpr int kUpdatePriority = 10000;
    static constexpr int kAttachedZOrder = 1000;

    ScreenLog();
    ~ScreenLog() override;

    void setLevelMask(int32_t mask);
    void setTimeout(float seconds);
    void setFontName(const std::string& fontName);
    int32_t levelMask() const;
    float timeoutMs() const;

    // printf-style. Null (and nothing kept) for a null format or a level with no bit
    // in the mask.
    screenLogMessage* log(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A new text for a message still in the log, which then counts as new for its
    // lifetime; any other pointer is ignored.
    void updateMessage(screenLogMessage* message, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // Removes every message and its label.
    void clear();
    // Moves the log (without clean-up) into node above its other children.
    void attachTo(cocos2d::Node* node);

    // Labels for new and changed messages, then expiry: beyond the 101 newest, or
    // older than the lifetime.
    void update(float dt) override;

    std::size_t messageCount() const;
    // The message texts, oldest first.
    std::vector<std::string> messageTexts() const;

  protected:
    // Wall-clock milliseconds; tests turn the clock by hand.
    virtual int64_t nowMs() const;

  private:
    friend class screenLogMessage;

    std::string formatLocked(const char* format, va_list arguments);
    void makeLabelLocked(screenLogMessage& message);
    void removeMessageLocked(std::size_t index);
    float lineHeight() const;

    std::string fontName_;
    int32_t levelMask_ = 0;
    float timeoutMs_ = 5000.0f;
    std::vector<std::unique_ptr<screenLogMessage>> messages_;  // oldest first
    mutable std::recursive_mutex mutex_;
    std::array<char, kFormatBufferSize> formatBuffer_{};
};
