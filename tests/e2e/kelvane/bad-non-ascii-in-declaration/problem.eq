Variables {XÄY}
Terminals {ab}
Equation: XaY = YaX
SatGlucose(2)
