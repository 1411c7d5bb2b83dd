(declare-fun x () String)(declare-fun y () String)
(assert (= (str.len (ite (= x y) x (str.++ x y))) 3))(assert (not (= x y)))(assert (= (str.len x) 1))(check-sat)(get-model)
