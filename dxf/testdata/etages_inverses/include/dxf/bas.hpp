#pragma once
struct Bas {};
