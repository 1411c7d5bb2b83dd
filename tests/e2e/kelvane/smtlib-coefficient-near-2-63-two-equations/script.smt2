; z3: unsat, cvc5: unsat
(declare-fun x0 () String)(declare-fun x2 () String)(declare-const x1 String)(assert (and (= (str.++ x2 "b" x1) (str.++ "a" x0 "b" x1 "b" x1)) (= (str.++ x0 x2) (str.++ x0 "a" x0 "b" x1))))(assert (not (> (+ (* (str.len x2) (- 9223372036854775808 2)) (* (- 1) (str.len x0)) (str.len x1)) 78)))(check-sat)
