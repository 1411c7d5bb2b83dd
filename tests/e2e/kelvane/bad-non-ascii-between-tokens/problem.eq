Variables {XY} Ã©â‚¬
Terminals {ab}
Equation: Xb = aY ÿþ
Reachability(1)
