local first, target, weight, dist, hd, hn = {}, {}, {}, {}, {}, {}
local size = 0
local function push(d, v)
  size = size + 1
  local c = size
  hd[c] = d
  hn[c] = v
  while c > 1 do
    local p = c // 2
    if hd[p] <= hd[c] then break end
    hd[p], hd[c] = hd[c], hd[p]
    hn[p], hn[c] = hn[c], hn[p]
    c = p
  end
end
local function pop()
  local d, u = hd[1], hn[1]
  hd[1] = hd[size]
  hn[1] = hn[size]
  size = size - 1
  local p = 1
  while p * 2 <= size do
    local c = p * 2
    if c < size and hd[c + 1] < hd[c] then c = c + 1 end
    if hd[p] <= hd[c] then break end
    hd[p], hd[c] = hd[c], hd[p]
    hn[p], hn[c] = hn[c], hn[p]
    p = c
  end
  return d, u
end
local function work(n, rounds)
  local seed, e = 5, 0
  for i = 0, n - 1 do
    first[i] = e
    for k = 1, 4 do
      seed = (seed * 1103515245 + 12345) % 2147483648
      if k == 1 then target[e] = (i + 1) % n else target[e] = (seed // 16) % n end
      weight[e] = 1 + (seed // 4096) % 100
      e = e + 1
    end
  end
  first[n] = e
  local total = 0
  for round = 1, rounds do
    for i = 0, n - 1 do dist[i] = 1000000000 end
    dist[(round * 7) % n] = 0
    size = 0
    push(0, (round * 7) % n)
    while size > 0 do
      local d, u = pop()
      if d == dist[u] then
        for e = first[u], first[u + 1] - 1 do
          local v = target[e]
          local nd = d + weight[e]
          if nd < dist[v] then
            dist[v] = nd
            push(nd, v)
          end
        end
      end
    end
    for i = 0, n - 1 do total = (total + dist[i] * (i % 7 + 1)) % 1000000007 end
  end
  return total
end
print(work(3000, 30))
