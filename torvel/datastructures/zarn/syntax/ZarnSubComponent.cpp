/*
 * Splits a subcomponent's textual specifier into its parts and prints the subcomponent as model
 * text. Both methods read the public fields on each call, so their results follow later changes to
 * those fields. Construction leaves implementation null, and until it is set, printing writes a
 * placeholder where the category and qualified name would stand.
 */
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"

#include "torvel/datastructures/zarn/syntax/ModePrinting.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"

namespace torvel {

ZarnSubComponent::ZarnSubComponent(unsigned int id, const std::string& name,
                                   const std::string& specifier,
                                   const std::vector<std::string>& inModes,
                                   const std::vector<ZarnBinding>& bindings)
    : id(id),
      name(name),
      specifier(specifier),
      bindings(bindings),
      inModes(inModes),
      implementation(nullptr) {}

std::tuple<std::string, std::string, std::string> ZarnSubComponent::compSpecifier() const {
    std::string package;
    std::string rest = specifier;
    // The package is cut off before the dot is searched, so a dot inside the package stays there:
    // "a.b::T.i" gives ("a.b", "T", "i").
    const std::string::size_type separator = specifier.find("::");
    if (separator != std::string::npos) {
        package = specifier.substr(0, separator);
        rest = specifier.substr(separator + 2);
    }
    const std::string::size_type dot = rest.find('.');
    if (dot == std::string::npos) {
        return {package, rest, std::string()};
    }
    return {package, rest.substr(0, dot), rest.substr(dot + 1)};
}

std::ostream& ZarnSubComponent::printZarn(std::ostream& stream) const {
    stream << name << " : ";
    if (implementation != nullptr) {
        stream << implementation->category() << ' ' << implementation->qualifiedName();
    } else {
        stream << "? ";
    }
    for (const ZarnBinding& binding : bindings) {
        binding.printZarn(stream);
    }
    return printInModes(stream, inModes) << "; --" << std::to_string(id);
}

}  // namespace torvel
