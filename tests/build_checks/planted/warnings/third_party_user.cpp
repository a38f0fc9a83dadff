/*
 * Calls third_party_answer(0) through an angle-bracket include, bringing its unused-parameter
 * warning into this build.
 */
#include <third_party.h>

int planted_answer() {
    return third_party_answer(0);
}
