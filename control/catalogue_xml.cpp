/*
 * Builds a Catalogue from XML text by walking the parsed tree from the root down. Each reader
 * fills a plain data value from an element's attributes, hands it to the catalogue and descends
 * into the children, and the first unexpected element or bad number ends the whole load. The walk
 * fills a local catalogue, which replaces the caller's at the very end, so a failed load changes
 * nothing there.
 */
#include "control/catalogue_xml.h"

#include <cstring>
#include <memory>

#include "foundation/xml_parser.h"
#include "foundation/xml_tree.h"
#include "platform/text.h"

namespace standin {

namespace {

std::u16string Attr(const XmlNode* node, const char* name) { return platform::ToUtf16(XmlGetAttr(node, name)); }

bool IsElement(const XmlNode* node, const char* name) {
    const char* n = XmlGetName(node);
    return n != nullptr && std::strcmp(n, name) == 0;
}

// The whole text has to be a number: "12" gives 12, while "12x" stops at the x and fails, although
// 12 has already been stored in `value`.
bool ParseInt(const std::u16string& text, LONG* value) {
    if (text.empty()) return false;
    char16_t* end = nullptr;
    *value = WcsToL(text.c_str(), &end, 10);
    return end != nullptr && *end == u'\0';
}

bool ReadTrack(const XmlNode* node, const std::u16string& albumId, Catalogue* catalogue) {
    TrackData track;
    track.id = Attr(node, "id");
    track.title = Attr(node, "title");
    track.artist = Attr(node, "artist");
    std::u16string signature = Attr(node, "signature");
    // An empty signature is allowed and leaves the track without one; a malformed one fails the
    // load.
    if (!signature.empty()) {
        std::optional<std::vector<int>> values = ParseSignature(signature);
        if (!values) return false;
        track.signature = std::move(*values);
    }
    for (XmlNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
        if (!IsElement(child, "datalist")) return false;
        LONG list = 0, level = 0, value = 0;
        if (!ParseInt(Attr(child, "list"), &list) || !ParseInt(Attr(child, "level"), &level) ||
            !ParseInt(Attr(child, "value"), &value)) {
            return false;
        }
        // A repeated (list, level) pair overwrites the earlier value.
        track.dataLists[{list, level}] = value;
    }
    return catalogue->AddTrack(albumId, std::move(track));
}

bool ReadAlbum(const XmlNode* node, Catalogue* catalogue) {
    AlbumData album;
    album.id = Attr(node, "id");
    album.title = Attr(node, "title");
    album.artist = Attr(node, "artist");
    album.compilation = Attr(node, "compilation") == u"1";
    album.rankText = Attr(node, "rank");
    album.trackCountText = Attr(node, "track_count");
    // Copied first, because `album` is moved from on the next line and the children still need the
    // id.
    std::u16string id = album.id;
    // The album goes in before its children, since tracks and values are attached to it by id.
    if (!catalogue->AddAlbum(std::move(album))) return false;
    for (XmlNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
        if (IsElement(child, "track")) {
            if (!ReadTrack(child, id, catalogue)) return false;
        } else if (IsElement(child, "value")) {
            std::u16string name = Attr(child, "name");
            if (name.empty()) return false;
            catalogue->SetAlbumValue(id, name, platform::ToUtf16(XmlGetValue(child)));
        } else {
            return false;
        }
    }
    return true;
}

bool ReadFile(const XmlNode* node, Catalogue* catalogue) {
    std::u16string name = Attr(node, "name");
    if (name.empty()) return false;
    for (XmlNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
        std::u16string field = Attr(child, "name");
        if (!IsElement(child, "field") || field.empty()) return false;
        catalogue->AddFileField(name, field, platform::ToUtf16(XmlGetValue(child)));
    }
    return true;
}

}  // namespace

bool LoadCatalogueXml(const std::string& xml, Catalogue* catalogue) {
    XmlNode* parsed = nullptr;
    // The size is checked before the cast, which would otherwise cut a longer length down to 32
    // bits.
    if (xml.size() > UINT32_MAX || XmlParse(xml.data(), static_cast<uint32_t>(xml.size()), &parsed) != 0 || parsed == nullptr) {
        return false;
    }
    // Freed however the reading ends, an allocation failure included.
    std::unique_ptr<XmlNode, void (*)(XmlNode*)> tree(parsed, XmlFreeNode);
    XmlNode* root = tree.get();
    Catalogue loaded;
    bool ok = IsElement(root, "catalogue");
    // With a wrong root name the loop starts at null and does nothing.
    for (XmlNode* child = ok ? root->firstChild : nullptr; ok && child != nullptr; child = child->nextSibling) {
        if (IsElement(child, "album")) {
            ok = ReadAlbum(child, &loaded);
        } else if (IsElement(child, "file")) {
            ok = ReadFile(child, &loaded);
        } else {
            ok = false;
        }
    }
    if (ok) *catalogue = std::move(loaded);
    return ok;
}

}  // namespace standin
