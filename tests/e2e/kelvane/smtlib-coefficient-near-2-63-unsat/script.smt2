; z3: unsat, cvc5: unsat
(declare-const x0 String)(declare-fun x1 () String)(assert (= (str.++ x0 x0 x1 x0 x0 x0 "a") (str.++ "a" x1)))(assert (>= 10 (+ (* (str.len x0) (- 2)) (* (str.len x1) 9223372036854775808))))(assert (< 0 (+ (str.len x0) (str.len x1) 2)))(assert (= "aaaa" x1))(check-sat)
