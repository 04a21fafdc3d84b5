// Cost of the per-frame UI pass: styles and layout of a HUD-sized document, and of a clothes grid
// rebuilt by code (the clothes tab redraws the whole grid on every click).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/Engine.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIDocument.h"

using namespace engine;

namespace {

// Both benchmarks lay out against this fixed size, so their results do not depend on a window.
constexpr Rect kScreen{0, 0, 1280, 720};

std::string hudLikeDocument() {
    std::string xml = R"(<ui><style>
        .row { flex-direction: row; justify-content: space-between; align-items: center; padding: 8px; }
        .panel { position: absolute; left: 0; top: 0; right: 0; bottom: 0; justify-content: center;
                 align-items: center; display: none; }
        button { width: 240px; }
      </style><element name="HeaderElement" class="row">)";
    for (int i = 0; i < 8; ++i)
        xml += "<label name=\"L" + std::to_string(i) + "\" text=\"LEFT SPIN 540 +120 PTS\"/>";
    // The inline "display: flex" overrides the "display: none" of the panel class. Without it the
    // six buttons would drop out of the layout being measured.
    xml += "</element><element name=\"MenuUI\" class=\"panel\" style=\"display: flex\">";
    for (int i = 0; i < 6; ++i)
        xml += "<button name=\"B" + std::to_string(i) + "\" text=\"RESTART SESSION\"/>";
    xml += "</element></ui>";
    return xml;
}

void BM_LayoutHud(benchmark::State& state) {
    Engine engine;
    auto& doc = engine.createObject("HUD").addComponent<UIDocument>();
    doc.loadFromString(hudLikeDocument(), "bench.ui.xml");
    // Looked up before the loop, so the search is not timed. The name has to match the first label
    // written by hudLikeDocument().
    auto* speed = doc.root()->q<Label>("L0");
    int frame = 0;
    for (auto _ : state) {
        speed->setText(std::to_string(frame++) + ".0 km/h"); // a text that changes every frame
        doc.layout(kScreen);
        benchmark::DoNotOptimize(speed->layoutRect());
    }
}
BENCHMARK(BM_LayoutHud);

void BM_RebuildClothesGrid(benchmark::State& state) {
    Engine engine;
    auto& doc = engine.createObject("Home").addComponent<UIDocument>();
    doc.loadFromString(R"(<ui><element name="ClothesViewContainer"
        style="flex-direction: row; flex-wrap: wrap; width: 600px"/></ui>)",
                       "bench.ui.xml");
    // This pointer stays usable across passes, because the loop clears the children of the grid
    // and not the grid itself.
    Element* grid = doc.root()->q("ClothesViewContainer");
    // The tile count comes from the Arg values at the registration below, 8 and 32, which shows
    // how the cost grows with the grid.
    const int tiles = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Clearing is part of the timed work, and without it the tiles of earlier passes would
        // pile up.
        grid->clear();
        for (int i = 0; i < tiles; ++i) {
            auto tile = makeElement();
            // The style text is handed over again for each tile, so handling it counts in the
            // result. Half of the 600px grid asks for 300px per tile.
            tile->setStyle(
                "width: 50%; height: 200px; justify-content: space-around; align-items: center;"
                "border-width: 1px; border-color: black; background-color: color(191, 191, 192, 255)");
            auto picture = makeElement();
            picture->setStyle("width: 100%; height: 150px; background-image: url(\"textures/tile.png\");"
                              "background-size: contain");
            tile->add(picture);
            grid->add(tile);
        }
        // Runs once after the last tile is added, so a pass measures one full rebuild with a
        // single layout.
        doc.layout(kScreen);
        benchmark::DoNotOptimize(grid->layoutRect());
    }
}
BENCHMARK(BM_RebuildClothesGrid)->Arg(8)->Arg(32);

} // namespace
