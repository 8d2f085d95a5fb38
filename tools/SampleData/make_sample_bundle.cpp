// The data builder of the sample bundle: make_sample_bundle <bundle-dir>
// [<scene-description.json>]. Without a description it uses the one in the
// source tree (tools/SampleData/sample_scene.json).
#include "tools/SampleData/SampleBundleWriter.h"
#include "tools/SampleData/SampleSceneDescription.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#ifndef QUELT_SAMPLE_SCENE_DESCRIPTION
#error "QUELT_SAMPLE_SCENE_DESCRIPTION must name the default scene description"
#endif

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s <bundle-dir> [<scene-description.json>]\n", argv[0]);
        return 2;
    }
    const std::string descriptionPath = argc == 3 ? argv[2] : QUELT_SAMPLE_SCENE_DESCRIPTION;
    std::ifstream in(descriptionPath, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot read the scene description\n", descriptionPath.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    SampleSceneDescription scene;
    std::string error;
    if (!ParseSampleSceneDescription(text.str(), scene, error))
    {
        std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
        return 1;
    }
    if (!WriteSampleBundle(argv[1], scene, error))
    {
        std::fprintf(stderr, "cannot write the sample bundle under %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
