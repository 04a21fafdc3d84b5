#pragma once
// Reading clips (*.anim.json) and state graphs (*.graph.json). Every fault throws engine::DataError
// "file: /json/path: what is wrong". Keys starting with "//" are comments.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationGraph.h"

namespace engine {

/// Reads a clip file.
std::shared_ptr<AnimationClip> loadAnimationClip(const std::filesystem::path& file);

/// Reads a graph file. Clip paths inside it are relative to the graph file's folder.
std::shared_ptr<AnimationGraph> loadAnimationGraph(const std::filesystem::path& file);

/// Reads a graph from JSON text; `file` names it in messages and `baseDir` resolves its clip paths.
std::shared_ptr<AnimationGraph> parseAnimationGraph(const std::string& text, const std::string& file,
                                                    const std::filesystem::path& baseDir);

} // namespace engine
