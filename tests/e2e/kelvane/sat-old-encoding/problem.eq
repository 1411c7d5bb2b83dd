Variables {X}
Terminals {ab}
Equation: XaX = bab
SatGlucoseOld(3)
