#include "core/program_hooks.hpp"

namespace core {

ProgramHooks Hooks;

}  // namespace core
