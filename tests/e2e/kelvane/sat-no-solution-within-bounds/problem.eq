Variables {X}
Terminals {abc}
Equation: X = abc
SatGlucose(1)
