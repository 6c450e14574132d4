#ifndef TRELKIN_IMC_H
#define TRELKIN_IMC_H

// An interactive Markov chain: a transition system with Markovian rates.

#include "trelkin-1.5/src/LTS.h"

namespace trelkin {

class IMC : public LTS {
public:
    explicit IMC(Cudd* manager);

    void setMarkovTransitions(const ADD& markovTransitions);

    // Over (varS, varT): the rate from s to t, 0 where there is none.
    ADD markovTransitions;
};

}  // namespace trelkin

#endif
