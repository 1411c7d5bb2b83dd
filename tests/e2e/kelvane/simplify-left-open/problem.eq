Variables {XYZ}
Terminals {ab}
Equation: XaY = YaX
Equation: Z = Xb
LinConstraint: [ >= +1|Y| , +1 ]
SatGlucose(5)
