/*
 * Copies a regime's constant texts, index for index, into the FieldTexts that ReadRunParameters()
 * takes.
 */
#include "pendulum/app/named_regimes.h"

namespace pendulum {

FieldTexts RegimeFieldTexts(const NamedRegime& regime)
{
    FieldTexts texts;
    for (std::size_t field = 0; field < texts.size(); ++field)
        texts[field] = regime.texts[field];
    return texts;
}

}  // namespace pendulum
