#!/usr/bin/env python3
"""Second-order differencing of an integer field, as the encoder prepares it.

Reads "NX NY MISSP" and then the NX*NY values, row by row (a value equal to
MISSP is missing, MISSP 0 meaning none is). Every other row (the second,
fourth, ...) is reversed, the minimum of the present values subtracted, and
the second differences taken over the present values in that order. Prints
"MINA FIRST SECOND MINIMUM" (the first two present values and the least
second difference) and then the field after the step: 0 at the first two
present points, each later present point its second difference less the
minimum, MISSP at missing points.
"""
import sys

tokens = open(sys.argv[1]).read().split()
nx, ny, missp = (int(t) for t in tokens[:3])
values = [int(t) for t in tokens[3:3 + nx * ny]]
rows = [values[j * nx:(j + 1) * nx] for j in range(ny)]
field = [v for j, row in enumerate(rows) for v in (row[::-1] if j % 2 else row)]
present = [k for k, v in enumerate(field) if missp == 0 or v != missp]
mina = min(field[k] for k in present)
x = [field[k] - mina for k in present]
second = [x[i] - 2 * x[i - 1] + x[i - 2] for i in range(2, len(x))]
least = min(second)
out = [missp] * len(field)
for i, k in enumerate(present):
    out[k] = 0 if i < 2 else second[i - 2] - least
print(mina, x[0], x[1], least)
print(' '.join(str(v) for v in out))
