/*
 * Keeps declarations and implementations in four name-ordered maps, one for each kind and section,
 * and owns the elements in them. The four add methods share one template that enters an element or
 * drops it as a repeat, so a name is unique within a section but may occur in both the public and
 * the private one. Lookups by name try the public map first and turn a miss into an exception,
 * while the lookup by type scans both maps. Listing, printing and deleting run through small
 * templates over the same maps.
 */
#include "torvel/datastructures/zarn/syntax/ZarnPackage.h"

#include "torvel/datastructures/zarn/syntax/ElementsByName.h"
#include "torvel/datastructures/zarn/syntax/SyntaxLog.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"

#include <memory>
#include <stdexcept>

namespace torvel {

namespace {

// Counts the '#' of a frame line without the leading "--". It has to stay even: the header line
// uses half of it on each side, so an odd width would leave that line one character shorter than
// the frame.
constexpr std::size_t kBannerWidth = 60;

// "--" and `count` characters '#'.
void printHashes(std::ostream& stream, std::size_t count) {
    stream << std::string(count, '#');
}

void printFrameLine(std::ostream& stream) {
    stream << "--";
    printHashes(stream, kBannerWidth);
    stream << std::endl;
}

// The header centred in '#' to 62 characters. A header wider than the
// banner gets no '#' at all.
void printBannerLine(std::ostream& stream, const std::string& header) {
    // Each half of the header eats into 30 columns on its side, and an odd character counts to the
    // right. " PACKAGE Nav " has 13 characters, so before is 6 and after is 7, giving 24 and 23
    // '#': 2 + 24 + 13 + 23 = 62. The comparisons below keep the unsigned subtractions from
    // wrapping when the header is too wide.
    const std::size_t half = kBannerWidth / 2;
    const std::size_t before = header.size() / 2;
    const std::size_t after = header.size() - before;
    stream << "--";
    printHashes(stream, before < half ? half - before : 0);
    stream << header;
    printHashes(stream, after < half ? half - after : 0);
    stream << std::endl;
}

void printBanner(std::ostream& stream, const std::string& header) {
    printFrameLine(stream);
    printBannerLine(stream, header);
    printFrameLine(stream);
}

// Enters an element that the caller hands over unless the section has its
// key already; a repeated one is named in a WARN and deleted.
template <class Element, class KeyOf>
void addTo(std::map<std::string, Element*>& section, Element* element, const KeyOf& keyOf,
           const char* kind, const std::string& package) {
    // Ownership is taken before the key is built, so the element is deleted even if building the
    // key or inserting it throws. The element must not be null, since it is dereferenced at once.
    std::unique_ptr<Element> owned(element);
    const std::string key = keyOf(*element);
    // emplace leaves an existing entry untouched and reports false; then `owned` keeps the new
    // element and deletes it on return, after the warning. On success the map is the owner and
    // `owned` must let go.
    if (section.emplace(key, element).second) {
        owned.release();
        return;
    }
    warnSyntax(__FILE__, __LINE__, [&](std::ostream& message) {
        message << "Dropped " << kind << ' ' << key << " of package " << package
                << ": an earlier one in the same section has the same name";
    });
}

std::string declarationKey(const ZarnComponentDeclaration& declaration) {
    return declaration.name;
}

// The key is computed once, on entry; changing the names of an implementation afterwards would
// leave it filed under the old key.
std::string implementationKey(const ZarnComponentImplementation& implementation) {
    return implementation.qualifiedName();
}

// Null means that neither section has the key; the callers turn that into their own exception. A
// private element with the same key as a public one is never reached here.
template <class Map>
auto findIn(const Map& publicMap, const Map& privateMap, const std::string& key) ->
    typename Map::mapped_type {
    auto found = publicMap.find(key);
    if (found != publicMap.end()) {
        return found->second;
    }
    found = privateMap.find(key);
    return found != privateMap.end() ? found->second : nullptr;
}

template <class Map>
std::vector<typename Map::mapped_type> valuesOf(const Map& publicMap, const Map& privateMap) {
    std::vector<typename Map::mapped_type> values;
    values.reserve(publicMap.size() + privateMap.size());
    // Loops over pointers so that the maps themselves are not copied; their order puts public
    // elements ahead of private ones.
    for (const Map* map : {&publicMap, &privateMap}) {
        for (const auto& entry : *map) {
            values.push_back(entry.second);
        }
    }
    return values;
}

template <class Map>
void deleteValues(const Map& map) {
    for (const auto& entry : map) {
        delete entry.second;
    }
}

template <class Map>
void printValues(std::ostream& stream, const Map& map) {
    for (const auto& entry : map) {
        entry.second->printZarn(stream) << std::endl;
    }
}

}  // namespace

ZarnPackage::ZarnPackage(const std::string& name) : name(name) {}

// Each section's declarations are deleted before its implementations, whose `declaration` pointers
// may then dangle, so the destructor of an implementation must not follow that pointer.
ZarnPackage::~ZarnPackage() {
    deleteValues(publicDeclarations);
    deleteValues(publicImplementations);
    deleteValues(privateDeclarations);
    deleteValues(privateImplementations);
}

void ZarnPackage::addPublicDeclaration(ZarnComponentDeclaration* declaration) {
    addTo(publicDeclarations, declaration, declarationKey, "public declaration", name);
}

void ZarnPackage::addPrivateDeclaration(ZarnComponentDeclaration* declaration) {
    addTo(privateDeclarations, declaration, declarationKey, "private declaration", name);
}

void ZarnPackage::addPublicImplementation(ZarnComponentImplementation* implementation) {
    addTo(publicImplementations, implementation, implementationKey, "public implementation", name);
}

void ZarnPackage::addPrivateImplementation(ZarnComponentImplementation* implementation) {
    addTo(privateImplementations, implementation, implementationKey, "private implementation", name);
}

ZarnComponentDeclaration* ZarnPackage::findDeclaration(const std::string& name) const {
    ZarnComponentDeclaration* found = findIn(publicDeclarations, privateDeclarations, name);
    if (found == nullptr) {
        throw std::invalid_argument("No declaration with name " + name + " in this package.");
    }
    return found;
}

ZarnComponentImplementation* ZarnPackage::findImplementation(const std::string& qualifiedName) const {
    ZarnComponentImplementation* found =
        findIn(publicImplementations, privateImplementations, qualifiedName);
    if (found == nullptr) {
        throw std::invalid_argument("No implementation with name " + qualifiedName +
                                    " in this package.");
    }
    return found;
}

// Scans everything instead of stopping at the first match, because a second match is an error. The
// public section gets no preference: a public T.a and a private T.b make "T" ambiguous, and so
// does the same T.a in both sections, although findImplementation would return the public one.
ZarnComponentImplementation* ZarnPackage::findImplementationByType(const std::string& typeName) const {
    ZarnComponentImplementation* found = nullptr;
    for (const auto* map : {&publicImplementations, &privateImplementations}) {
        for (const auto& entry : *map) {
            if (entry.second->declaration->name != typeName) {
                continue;
            }
            if (found != nullptr) {
                throw std::invalid_argument("Declaration " + typeName + " has multiple implementations.");
            }
            found = entry.second;
        }
    }
    if (found == nullptr) {
        throw std::invalid_argument("No single implementation of type " + typeName + " in this package.");
    }
    return found;
}

std::vector<ZarnComponentDeclaration*> ZarnPackage::declarations() const {
    return valuesOf(publicDeclarations, privateDeclarations);
}

std::vector<ZarnComponentImplementation*> ZarnPackage::implementations() const {
    return valuesOf(publicImplementations, privateImplementations);
}

// The "public" line appears even when that section is empty. Within a section, declarations come
// before implementations, each group in key order.
std::ostream& ZarnPackage::printZarn(std::ostream& stream) const {
    printBanner(stream, " PACKAGE " + name + " ");
    stream << "package " << name << "\npublic\n";
    printValues(stream, publicDeclarations);
    printValues(stream, publicImplementations);
    if (!privateDeclarations.empty() || !privateImplementations.empty()) {
        stream << "private\n";
        printValues(stream, privateDeclarations);
        printValues(stream, privateImplementations);
    }
    stream << "end " << name << ";\n";
    printBanner(stream, " END PACKAGE " + name + " ");
    return stream;
}

}  // namespace torvel
