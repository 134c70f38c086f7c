#version 330 core
// Level map cells: each fragment shows the whole texel it lies in, sampled at that
// texel's centre, so a cell keeps its own colour and alpha right up to its edges
// however far the sprite is stretched. The sprite's tint and opacity apply.
in vec2 v_texCoord;
in vec4 v_color;

uniform sampler2D u_texture;
uniform vec2 textureSize;  // texels

out vec4 fragColor;

void main() {
    vec2 texel = (floor(v_texCoord * textureSize) + 0.5) / textureSize;
    fragColor = texture(u_texture, texel) * v_color;
}
