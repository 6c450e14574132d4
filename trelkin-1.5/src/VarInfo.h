#ifndef TRELKIN_VARINFO_H
#define TRELKIN_VARINFO_H

// The variable table of a system description: one record per
// decision-diagram variable, indexed by variable index.

#include <cstdint>
#include <string>
#include <vector>

namespace trelkin {

// Role codes of VarInfo::type; the role names are those of the dump file.
enum VarType : std::int32_t {
    VAR_LABEL = 0,       // "la": no role in the system
    VAR_PRESENT = 1,     // "ps": member of varS
    VAR_NEXT = 2,        // "ns": member of varT
    VAR_ACTION = 3,      // "in": member of varA
    VAR_AUX = 4,         // "aux": member of varX
    VAR_BLOCKNUM = 5     // "blocknum": member of varK
};

struct VarInfo {
    std::string name;
    std::uint32_t index = 0;
    std::int32_t type = VAR_LABEL;
    // Present-state, next-state and auxiliary variable of the triple that
    // this variable belongs to.
    std::uint32_t psIndex = 0;
    std::uint32_t nsIndex = 0;
    std::uint32_t auxIndex = 0;
    bool used = false;
};

typedef std::vector<VarInfo> VarInfoTable;

}  // namespace trelkin

#endif
