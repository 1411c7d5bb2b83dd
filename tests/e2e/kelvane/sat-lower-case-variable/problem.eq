Variables {x}
Terminals {ab}
Equation: xa = ax
SatGlucose(3)
