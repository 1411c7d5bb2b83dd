Variables {XY}
Terminals {ab}
Equation: XaY = YaX
Equation: Xc = cX
SatGlucose(10)
