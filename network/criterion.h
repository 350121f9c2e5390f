// SPDX-License-Identifier: MIT
#pragma once
// The three route criteria, numbered as the window's radio buttons are ordered. Here, below
// routing and the drawing, so that both can name them without depending on each other.

enum class Criterion { None = 0, Length = 1, Traffic = 2, Time = 3 };
