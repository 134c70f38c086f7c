#version 330 core
// The trace's colour; its alpha is the trace's fading opacity.
uniform vec4 u_color;

out vec4 fragColor;

void main() {
    fragColor = u_color;
}
