#include <gtest/gtest.h>
#include <QApplication>
#include "suite/qtforms/qtforms.hpp"
TEST(QtForms, Builds) {}
