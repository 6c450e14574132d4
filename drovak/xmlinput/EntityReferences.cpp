#include "drovak/xmlinput/EntityReferences.h"

namespace drovak {

EntityReferenceWatch::EntityReferenceWatch(xmlParserCtxt& context)
    : mContext(context), mSavedPrivate(context._private), mSavedReference(context.sax->reference) {
    context._private = this;
    context.sax->reference = noteReference;
}

EntityReferenceWatch::~EntityReferenceWatch() {
    mContext._private = mSavedPrivate;
    mContext.sax->reference = mSavedReference;
}

std::string EntityReferenceWatch::describe() const {
    if (!found()) return "";
    return "&" + mName + ";" + (mLine > 0 ? " on line " + std::to_string(mLine) : std::string());
}

void EntityReferenceWatch::noteReference(void* context, const xmlChar* name) {
    auto* const parser = static_cast<xmlParserCtxt*>(context);
    auto* const watch = static_cast<EntityReferenceWatch*>(parser->_private);
    // The parser checks an entity's replacement text, the first time the
    // entity is referred to, with a context of its own that shares this
    // one's handlers and private data.
    if (parser == &watch->mContext && !watch->found() && name != nullptr) {
        watch->mName = reinterpret_cast<const char*>(name);
        watch->mLine = parser->input != nullptr ? parser->input->line : 0;
    }
    if (watch->mSavedReference != nullptr) watch->mSavedReference(context, name);
}

}  // namespace drovak
