Variables {X}
Terminals {a}
Equation: X = a
SatGlucose(1)
