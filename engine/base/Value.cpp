/*
 * Converts a tagged value by switching on _type, so that the union member read is the one its
 * constructor set. Text that does not start with a number converts to 0.
 */
#include "base/Value.h"

#include <cstdlib>

namespace cocos2d {

const Value Value::Null;

int Value::asInt() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _number.b ? 1 : 0;
        case Type::INTEGER:
            return _number.i;
        case Type::FLOAT:
            // Truncates toward zero: -2.7 gives -2.
            return static_cast<int>(_number.f);
        case Type::DOUBLE:
            return static_cast<int>(_number.d);
        case Type::STRING:
            // Parsing stops at the first character that does not fit: "12px" gives 12, "3.7" gives
            // 3 and "true" gives 0.
            return static_cast<int>(std::strtol(_string.c_str(), nullptr, 10));
        case Type::NONE:
            break;
    }
    return 0;
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

double Value::asDouble() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _number.b ? 1.0 : 0.0;
        case Type::INTEGER:
            return _number.i;
        case Type::FLOAT:
            return _number.f;
        case Type::DOUBLE:
            return _number.d;
        case Type::STRING:
            // Accepts fractions and exponents, so "1.5e2" gives 150 here but 1 from asInt().
            return std::strtod(_string.c_str(), nullptr);
        case Type::NONE:
            break;
    }
    return 0.0;
}

std::string Value::asString() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _number.b ? "true" : "false";
        case Type::INTEGER:
            return std::to_string(_number.i);
        case Type::FLOAT:
            // std::to_string writes six decimals: 0.5 becomes "0.500000".
            return std::to_string(_number.f);
        case Type::DOUBLE:
            return std::to_string(_number.d);
        case Type::STRING:
            return _string;
        case Type::NONE:
            break;
    }
    return std::string();
}

}  // namespace cocos2d
