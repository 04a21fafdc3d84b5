#pragma once
// Reads the XML form of a UI document:
//   <ui>
//     <style> .header { flex-direction: row; } #MenuUI { display: none; } </style>
//     <element name="HeaderElement" class="header">
//       <label name="SpeedLabel" text="0.0 km/h"/>
//       <button name="MenuButton" text="II" style="width: 60px"/>
//       <slider name="MusicVolumeSlider" low="0" high="1" value="0.5"/>
//     </element>
//   </ui>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Element.h"
#include "engine/ui/StyleSheet.h"

namespace engine {

struct DocumentContent {
    std::shared_ptr<Element> root; ///< The <ui> element.
    StyleSheet sheet;              ///< Every <style> block, in document order.
};

/// Parses a document; throws DataError "file: line N: reason" for malformed XML, an unknown
/// element kind or attribute, or a bad style.
DocumentContent readDocument(std::string_view xml, const std::string& file);

} // namespace engine
