/*
 * Lists the table's names in mAll by expanding the tag macro once more, in table order, over the
 * initialised members.
 */
#include "torvel/algorithms/parser/ZarnXmlTags.h"

namespace torvel {

ZarnXmlTags::ZarnXmlTags() {
#define TORVEL_ZARN_XML_TAG_ENTRY(member, text) mAll.push_back(member);
    TORVEL_ZARN_XML_TAGS(TORVEL_ZARN_XML_TAG_ENTRY)
#undef TORVEL_ZARN_XML_TAG_ENTRY
}

ZarnXmlTags::~ZarnXmlTags() = default;

}  // namespace torvel
