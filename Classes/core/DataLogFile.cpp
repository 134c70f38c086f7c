/*
 * Appends to one stdio file and flushes each write before reporting it as done. open records the
 * path and whether it created the file; the first write that succeeds clears that flag, so a later
 * failure closes the log but keeps it on disk. After a failed write, open must succeed again
 * before more can be logged.
 */
#include "core/DataLogFile.h"

#include <unistd.h>

#include <cerrno>

DataLogFile* DataLogFile::getInstance() {
    static DataLogFile* instance = new DataLogFile();  // never destroyed: threads may log until exit
    return instance;
}

bool DataLogFile::open(const std::string& path, const std::string& mode) {
    if (file_) {
        return true;
    }
    if (path.empty()) {
        return false;
    }
    errno = 0;
    file_.reset(std::fopen(path.c_str(), mode.c_str()));
    if (!file_) {
        lastError_ = errno;
        return false;
    }
    path_ = path;
    createdEmpty_ = mode.find('x') != std::string::npos;
    return true;
}

void DataLogFile::close() {
    file_.reset();
    path_.clear();
    createdEmpty_ = false;
}

bool DataLogFile::write(const std::string& text) {
    if (file_ && text.empty()) {
        return true;  // all of nothing was written
    }
    return writeBytes(text.data(), text.size());
}

bool DataLogFile::writeBytes(const void* bytes, std::size_t length) {
    if (!file_ || bytes == nullptr || length == 0) {
        lastError_ = 0;
        return false;
    }
    errno = 0;
    // fwrite may only fill the stdio buffer, so a full disk can first show up in fflush.
    bool complete = std::fwrite(bytes, 1, length, file_.get()) == length && std::fflush(file_.get()) == 0;
    if (!complete) {
        lastError_ = errno;
        // Both values are copied first because close() clears them, and errno is saved above
        // because closing may change it.
        const std::string path = path_;
        const bool remove = createdEmpty_;
        close();
        if (remove) {
            unlink(path.c_str());
        }
    } else {
        createdEmpty_ = false;
    }
    return complete;
}
