/*
 * Yields a container's size as int, for signed comparisons and arithmetic.
 */
#pragma once

#define SZ(c) (int)(c).size()

