// The image file builders of the decoder tests, for the engine tests.
#include "tests/image/ImageFixtures.cpp"
