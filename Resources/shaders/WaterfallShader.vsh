#version 330 core
// Sprite vertices arrive in world points; the projection alone places them.
in vec4 a_position;
in vec2 a_texCoord;
in vec4 a_color;

uniform mat4 u_MVPMatrix;

out vec2 v_texCoord;
out vec4 v_color;

void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_color = a_color;
}
