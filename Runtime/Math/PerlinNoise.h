#pragma once

// Ken Perlin's improved noise (2002) at (|x|, |y|, 0). Zero at integer points.
float PerlinNoise2D(float x, float y);
