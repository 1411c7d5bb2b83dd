Variables {X}
Terminals {a}
Equation: aX = Xa
