/*
 * Compiles a vertex and a fragment stage, links them into one GL program and reads its active
 * uniforms and attributes back into tables that are searched by name. The constructor does all the
 * building: a failure leaves the handle at 0 and the reason in the error log, and introspection
 * runs only after a good link. Introspection also gives each uniform a byte offset in a block,
 * which ProgramState allocates once per state and fills by those offsets. A GL context must be
 * current when a program is built and when a linked one is destroyed.
 */
#include "renderer/backend/Program.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace cocos2d {
namespace backend {

namespace {

// Bytes of one array element as the glUniform calls read it from client memory, so tightly packed:
// a mat3 is 9 floats, 36 bytes, with no padding between its columns.
std::size_t uniformByteSize(GLenum type) {
    switch (type) {
        case GL_FLOAT:
        case GL_INT:
        case GL_BOOL:
        case GL_SAMPLER_2D:
            return 4;
        case GL_FLOAT_VEC2:
        case GL_INT_VEC2:
            return 8;
        case GL_FLOAT_VEC3:
        case GL_INT_VEC3:
            return 12;
        case GL_FLOAT_VEC4:
        case GL_INT_VEC4:
        case GL_FLOAT_MAT2:
            return 16;
        case GL_FLOAT_MAT3:
            return 36;
        case GL_FLOAT_MAT4:
            return 64;
        default:
            return 16;
    }
}

// Compiles one stage; 0 and the log on failure.
GLuint compileStage(GLenum stage, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // GL counts the terminating null in the length. A driver without a log reports 0, and the
        // one-byte minimum then keeps &text[0] a real element.
        std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, &text[0]);
        *log += (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + text;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Program::Program(const std::string& vertexSource, const std::string& fragmentSource) {
    if (vertexSource.empty() || fragmentSource.empty()) {
        _errorLog = "empty shader source";
        std::fprintf(stderr, "engine: shader program not built: %s\n", _errorLog.c_str());
        return;
    }
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertexSource, &_errorLog);
    // Compiled even when the vertex stage has failed, so that one log carries the errors of both
    // stages.
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragmentSource, &_errorLog);
    if (vs == 0 || fs == 0) {
        // compileStage has already deleted a shader that failed, so only the stage that compiled
        // is left to free.
        if (vs) {
            glDeleteShader(vs);
        }
        if (fs) {
            glDeleteShader(fs);
        }
        std::fprintf(stderr, "engine: shader program not built: %s\n", _errorLog.c_str());
        return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Bindings take effect at the next link, so they must come before glLinkProgram. Binding a
    // name the vertex shader lacks is no error, which lets the same four calls serve every
    // program.
    glBindAttribLocation(program, ATTRIB_POSITION, "a_position");
    glBindAttribLocation(program, ATTRIB_TEXCOORD, "a_texCoord");
    glBindAttribLocation(program, ATTRIB_COLOR, "a_color");
    glBindAttribLocation(program, ATTRIB_TEXTURE_INDEX, "a_texIndex");
    glLinkProgram(program);
    // The linked program no longer needs its shaders. A shader still attached would only be marked
    // for deletion and live as long as the program; detached, it is freed at once.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, &text[0]);
        _errorLog = "link: " + text;
        std::fprintf(stderr, "engine: shader program not built: %s\n", _errorLog.c_str());
        glDeleteProgram(program);
        return;
    }
    // Stored only after a good link, so a nonzero handle means a usable program. introspect reads
    // _program and has to come after this.
    _program = program;
    introspect();
}

Program::~Program() {
    if (_program != 0) {
        glDeleteProgram(_program);
    }
}

// Fills both tables and sums up the uniform block size. It appends to the tables, so it is meant
// to run once per program.
void Program::introspect() {
    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<char> name(static_cast<std::size_t>(maxLength > 0 ? maxLength : 1) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length,
                           &size, &type, name.data());
        std::string uniformName(name.data(), static_cast<std::size_t>(length));
        // Arrays report "name[0]"; callers ask for "name".
        std::size_t bracket = uniformName.find('[');
        if (bracket != std::string::npos) {
            uniformName.resize(bracket);
        }
        GLint location = glGetUniformLocation(_program, uniformName.c_str());
        if (location < 0) {
            continue;  // a member of a uniform block
        }
        // GL reports an array length of 1 for a plain uniform. A sampler array of 8 takes 4 * 8 =
        // 32 bytes.
        std::size_t bytes = uniformByteSize(type) * static_cast<std::size_t>(size);
        // The position in this table is what UniformLocation::index refers to. It can differ from
        // GL's own index i, because skipped uniforms leave no entry.
        _uniforms.push_back(UniformInfo{uniformName, location, type, size, bytes, _uniformBlockSize});
        // Rounds up to a multiple of 16, so every uniform starts on a 16-byte step. A mat4
        // followed by a sampler get offsets 0 and 64, and the block ends at 64 + 16 = 80.
        _uniformBlockSize += (bytes + 15) & ~static_cast<std::size_t>(15);
    }
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    // Sized anew because the longest attribute name may be longer than the longest uniform name.
    name.assign(static_cast<std::size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &size,
                          &type, name.data());
        std::string attributeName(name.data(), static_cast<std::size_t>(length));
        _attributes.push_back(
            AttributeInfo{attributeName, glGetAttribLocation(_program, attributeName.c_str()), type});
    }
}

// A linear search that returns the GL location for uploads together with the table index for the
// stored value. Arrays are found by their bare name. An invalid program has an empty table, so
// every name gives an invalid location.
UniformLocation Program::getUniformLocation(const std::string& name) const {
    for (std::size_t i = 0; i < _uniforms.size(); ++i) {
        if (_uniforms[i].name == name) {
            return UniformLocation{_uniforms[i].location, static_cast<int>(i)};
        }
    }
    return UniformLocation{};
}

int Program::getAttributeLocation(const std::string& name) const {
    for (const AttributeInfo& attribute : _attributes) {
        if (attribute.name == name) {
            return attribute.location;
        }
    }
    return -1;
}

}  // namespace backend
}  // namespace cocos2d
