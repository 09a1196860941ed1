// Registers every world object class with the object factory. Each class
// keeps its own Register...Objects() function; this calls them all (once per
// process is enough, repeated calls do nothing).
#pragma once

namespace bv {

void RegisterObjectClasses();

}  // namespace bv
