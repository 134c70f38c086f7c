#version 330 core
// Both density maps of the spectrum plot in one pass, so that llvmpipe fills the plot
// once instead of twice.
// - The persistence map (u_texture, nearest): each fragment shows the whole texel it
//   lies in, sampled at that texel's centre, so a cell keeps its own colour and alpha
//   right up to its edges however far the sprite is stretched. The sprite's tint and
//   opacity apply.
// - The fill map (u_fillTexture, linear) lies under it, with the fill sprite's tint and
//   opacity in u_fillColor; both textures have the same size and used part, so one set
//   of texture coordinates addresses both. Unset, u_fillColor is zero and no fill shows.
// The output is premultiplied and blended with one, one minus source alpha: the same
// colour as the fill blended over the frame and the persistence blended over that.
in vec2 v_texCoord;
in vec4 v_color;

uniform sampler2D u_texture;
uniform sampler2D u_fillTexture;
uniform vec2 textureSize;  // texels
uniform vec4 u_fillColor;

out vec4 fragColor;

void main() {
    vec2 texel = (floor(v_texCoord * textureSize) + 0.5) / textureSize;
    vec4 persistence = texture(u_texture, texel) * v_color;
    vec4 fill = texture(u_fillTexture, v_texCoord) * u_fillColor;
    float under = 1.0 - persistence.a;
    fragColor = vec4(persistence.rgb * persistence.a + fill.rgb * (fill.a * under), persistence.a + fill.a * under);
}
