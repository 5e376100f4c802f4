// Reading a catalogue from its XML form:
//   <catalogue>
//     <album id="A1" title="..." artist="..." compilation="0" rank="1" track_count="12">
//       <value name="certified_level">3</value>
//       <track id="T1" title="..." artist="..." signature="30 integers">
//         <datalist list="1" level="0" value="5"/>
//       </track>
//     </album>
//     <file name="/music/a.mp3"><field name="Artist">...</field></file>
//   </catalogue>
#pragma once

#include <string>

#include "control/catalogue.h"

namespace standin {

// Parses UTF-8 XML into `catalogue` (replacing it only on success); false when malformed.
bool LoadCatalogueXml(const std::string& xml, Catalogue* catalogue);

}  // namespace standin
