Variables {X Y}
Terminals {ab}
Equation: aX = Xa
SatGlucose(10)
