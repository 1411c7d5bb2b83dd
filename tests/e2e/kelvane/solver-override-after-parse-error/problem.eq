Variables {X Y}
Terminals {ab}
Equation: XaY = YaX
SatGlucose(10)
