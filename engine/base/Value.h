// A small tagged value, as the engine's configuration reports it.
#pragma once

#include <string>

namespace cocos2d {

class Value {
  public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING };

    Value() = default;
    explicit Value(bool v) : _type(Type::BOOLEAN) { _number.b = v; }
    explicit Value(int v) : _type(Type::INTEGER) { _number.i = v; }
    explicit Value(float v) : _type(Type::FLOAT) { _number.f = v; }
    explicit Value(double v) : _type(Type::DOUBLE) { _number.d = v; }
    explicit Value(const char* v) : _type(Type::STRING), _string(v ? v : "") {}
    explicit Value(const std::string& v) : _type(Type::STRING), _string(v) {}

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Conversions between the numeric kinds; a string is parsed, a null value gives 0 or "".
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;

    static const Value Null;

  private:
    Type _type = Type::NONE;
    union {
        bool b;
        int i;
        float f;
        double d;
    } _number{};
    std::string _string;
};

}  // namespace cocos2d
