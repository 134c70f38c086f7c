#include "core/DataLogFile.h"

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
    file_.reset(std::fopen(path.c_str(), mode.c_str()));
    if (!file_) {
        return false;
    }
    path_ = path;
    return true;
}

void DataLogFile::close() {
    file_.reset();
    path_.clear();
}

bool DataLogFile::write(const std::string& text) {
    if (file_ && text.empty()) {
        return true;  // all of nothing was written
    }
    return writeBytes(text.data(), text.size());
}

bool DataLogFile::writeBytes(const void* bytes, std::size_t length) {
    if (!file_ || bytes == nullptr || length == 0) {
        return false;
    }
    bool complete = std::fwrite(bytes, 1, length, file_.get()) == length && std::fflush(file_.get()) == 0;
    if (!complete) {
        close();
    }
    return complete;
}
