#include <gtest/gtest.h>
#include "suite/forms.hpp"
TEST(Forms, Builds) { suite::forms::Form f("F"); f.add<suite::forms::TextBox>("t"); }
