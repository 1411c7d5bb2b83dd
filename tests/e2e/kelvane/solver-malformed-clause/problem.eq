Variables {XY}
Terminals {ab}
Equation: XaY = YaX
Equation: Xb = bX
SatGlucose(10)
