#version 330 core
// Power trace vertices are (x, y) in the layer's points, y already mapped from
// dBm; u_MVPMatrix carries the projection, the layer's transform, the trace's
// offset and the preview stretch.
in vec2 a_position;

uniform mat4 u_MVPMatrix;

void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0);
    // The dots style draws the same vertices as points.
    gl_PointSize = 3.0;
}
