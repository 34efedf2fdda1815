// Control-flow statements: if, while, repeat, case, break, return, wait.
#pragma once

namespace engine {

void register_control_flow_translations();

}  // namespace engine
